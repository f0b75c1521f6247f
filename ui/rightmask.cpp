#include "ui/rightmask.h"
