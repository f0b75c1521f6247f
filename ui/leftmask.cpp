#include "ui/leftmask.h"
