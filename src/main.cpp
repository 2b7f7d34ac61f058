#include <iostream>

int main() {
  std::cout << "sidebyside\n";
  return 0;
}
