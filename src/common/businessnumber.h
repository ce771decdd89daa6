#pragma once

#include <QString>

// The checksum of a unified business number; call it with text that passed IsEightDigitNumber.
// Weights 1,2,1,2,1,2,4,1; each product adds its decimal digits. Numbers issued since April 2023
// may have a sum divisible by 5 (older ones by 10, which stays accepted); a seventh digit 7 may
// count its product 28 as 1 or as 0, so the sum + 1 is accepted as well.
bool BusinessNumberIsValid(const QString& number);
