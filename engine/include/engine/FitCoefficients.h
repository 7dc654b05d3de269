#pragma once
// One coefficient set of the harmonic model fit. A note's class is how many
// of its harmonics (+12, +19, +24 semitones) lie inside the bank; classes 1..3
// hold the products of the harmonic weights a, b, c divided by the class
// diagonal D, class 0 the plain weights (its diagonal is 1).

namespace reviv {

struct FitCoefficients {
    float inv = 1;   // 1/D
    float a = 0;     // a/D
    float b = 0;     // b/D
    float c = 0;     // c/D
    float bc = 0;    // b*c/D (classes 2 and 3)
    float ab = 0;    // a*b/D
    float aac = 0;   // (a*c + a)/D
};

}  // namespace reviv
