#include "ui/topmask.h"
