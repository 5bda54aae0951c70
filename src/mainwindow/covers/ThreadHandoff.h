#pragma once

#include "foundation/ThreadHandoff.h"
