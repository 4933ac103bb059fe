#pragma once

// Gives the bound 2D texture the largest anisotropy the driver offers.
void SetMaximumAnisotropy();
