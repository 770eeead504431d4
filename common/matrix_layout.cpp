/*
 * Holds the single definition of the shared view block, value-initialised to zeros.
 */
#include "common/matrix_layout.h"

MatrixLayoutRec MatrixLayout{};
