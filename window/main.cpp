// Corvana: the triangle of binomial coefficients, and its generalisation
// K*a(n-1) + L*a(n) + M, reduced by a modulus and drawn as coloured cells.

#include <cstdio>
#include <exception>

#include "window/Unit1.h"
#include "platform/Application.h"

int main(int argc, char* argv[]) {
  try {
    TApplication application(argc, argv);
    try {
      TForm1 form;
      Form1 = &form;
      form.show();
      return TApplication::exec();
    } catch (const std::exception& e) {
      TApplication::ShowException(e);
    }
  } catch (const std::exception& e) {
    // Without the application object no message box can be shown.
    std::fprintf(stderr, "corvana: %s\n", e.what());
  }
  return 0;
}
