// Declarations of the functions ui/published.inc names.
#pragma once
#include "ui/dialogs.h"
#include "ui/panel.h"
#include "ui/settings_helpers.h"
