#include "files/pending.h"
