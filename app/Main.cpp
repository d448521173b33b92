// The demo's entry.
#include <cstdio>

int main() {
  std::puts("The demo is not built yet.");
  return 0;
}
