// Declarations of the functions util/published.inc names.
#pragma once
#include "util/messages.h"
#include "util/text.h"
#include "util/file_request.h"
#include "util/extensions.h"
#include "util/view_parameters.h"
