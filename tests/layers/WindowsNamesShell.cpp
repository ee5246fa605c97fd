// Must not compile: the windows floor cannot see the shell's headers.
#include "MdiFrmMain.h"
