#pragma once

// The decimal number at the start of text, as the C library reads it; 0 without digits,
// clamped to the range of int.
int leadingNumber(const char* text);
