// The VGA driver built into the program: InitGraph needs no driver file.
#include "Graph.h"

const GraphDriver BuiltInVgaDriver{"VGA.DRV"};
