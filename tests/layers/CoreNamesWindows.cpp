// Must not compile: the core floor cannot see the windows floor's headers.
#include "ui/Dialogs.h"
