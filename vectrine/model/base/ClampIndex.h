// An index held to low..high - 1 (a value at or past high gives high - 1).
#pragma once

int ClampIndex(int low, int value, int high);
