#pragma once
// placeholder; see Random.cpp
