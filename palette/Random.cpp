#include "palette/Random.h"

TRandomSource& ProgramRandom() {
  static TRandomSource source;
  return source;
}
