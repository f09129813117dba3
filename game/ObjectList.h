#pragma once

#include "platform/PointerList.h"

class CZelObject;

// The game's lists hold their objects by pointer; CGame owns and deletes them.
using ObjectList = PointerList<CZelObject>;
