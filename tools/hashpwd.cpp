// Reads one password line from standard input and prints its stored form.
#include "base/Passwords.h"

#include <iostream>
#include <string>

int main() {
    std::string line;
    if (!std::getline(std::cin, line) || line.empty()) {
        std::cerr << "usage: korvane_hashpwd < file-with-password\n";
        return 2;
    }
    std::cout << core::hashPassword(QString::fromStdString(line)).toStdString() << '\n';
    return 0;
}
