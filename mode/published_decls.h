// Declarations of every published function: each folder's published.h.
#pragma once
#include "mode/published.h"
#include "mode/stream_published.h"
#include "util/published.h"
#include "objects/published.h"
#include "geometry/published.h"
#include "expr/published.h"
#include "script/published.h"
#include "files/published.h"
#include "ui/published.h"
