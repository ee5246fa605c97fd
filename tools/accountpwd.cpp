// Reads one password line from standard input and prints it as a user's database account takes
// it (the set-up gives accounts their passwords with it).
#include "base/Passwords.h"

#include <iostream>
#include <string>

int main() {
    std::string line;
    if (!std::getline(std::cin, line) || line.empty()) {
        std::cerr << "usage: korvane_accountpwd < file-with-password\n";
        return 2;
    }
    std::cout << core::accountPassword(QString::fromStdString(line)).toStdString() << '\n';
    return 0;
}
