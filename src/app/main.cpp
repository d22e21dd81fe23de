// gwconf: the configurator's program. Until the application shell exists it answers
// questions about a product code on the command line.
#include <iostream>

int main(int argc, char** argv) {
  (void)argv;
  if (argc < 2) {
    std::cout << "Vanko GW's configurator\n"
                 "usage: gwconf --setup-form CODE   describe a product order code\n";
    return 0;
  }
  std::cerr << "gwconf: nothing to do\n";
  return 2;
}
