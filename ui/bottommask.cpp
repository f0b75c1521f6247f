#include "ui/bottommask.h"
