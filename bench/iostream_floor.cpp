// The floor of the memory benchmark: the least a C++ program that prints with
// iostreams takes, built and run the way the game is.
#include <iostream>

int main() {
    std::cout << "floor" << std::endl;
    return 0;
}
