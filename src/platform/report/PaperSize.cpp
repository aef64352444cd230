/*
 * Finds the whole-point size of a layout's paper. The sides are put in portrait order, then the
 * table is searched in three passes, from strict to loose: equal millimetres, equal rounded
 * points, points within the tolerance. The first hit in a pass wins, so the order of the table is
 * part of the result. The rounded size itself is the fallback, and the orientation is put back on
 * whichever size comes out.
 */
#include "PaperSize.h"

#include <QtGlobal>
#include <cstdlib>

namespace kestu::report {

namespace {

// One paper, with its points stored rather than computed, since they do not always follow from the
// millimetres by rounding: 105 x 148 mm is listed as 297 x 420, where rounding gives 298 x 420.
struct StandardPaper {
    double widthMm, heightMm;
    int widthPoints, heightPoints;
};

// The print system's standard paper sizes, portrait, in its order of preference: the sizes in
// millimetres as defined (or converted from their inches) and their whole points.
constexpr StandardPaper kStandardPapers[] = {
    {215.9, 279.4, 612, 792},   {215.9, 355.6, 612, 1008},  {190.5, 254, 540, 720},
    {841, 1189, 2384, 3370},    {594, 841, 1684, 2384},     {420, 594, 1191, 1684},
    {297, 420, 842, 1191},      {210, 297, 595, 842},       {148, 210, 420, 595},
    {105, 148, 297, 420},       {74, 105, 210, 297},        {52, 74, 148, 210},
    {37, 52, 105, 148},         {26, 37, 73, 105},          {1000, 1414, 2835, 4008},
    {707, 1000, 2004, 2835},    {500, 707, 1417, 2004},     {353, 500, 1001, 1417},
    {250, 353, 709, 1001},      {176, 250, 499, 709},       {125, 176, 354, 499},
    {88, 125, 249, 354},        {62, 88, 176, 249},         {44, 62, 125, 176},
    {31, 44, 88, 125},          {162, 229, 459, 649},       {104.8, 241.3, 297, 684},
    {110, 220, 312, 624},       {210, 330, 595, 935},       {431.8, 279.4, 1224, 792},
    {279.4, 431.8, 792, 1224},  {322, 445, 913, 1262},      {235.5, 322.3, 667, 914},
    {210, 330, 595, 936},       {210, 297, 595, 842},       {174, 235, 492, 668},
    {201, 276, 570, 782},       {1030, 1456, 2920, 4127},   {728, 1030, 2064, 2920},
    {515, 728, 1460, 2064},     {364, 515, 1032, 1460},     {257, 364, 729, 1032},
    {182, 257, 516, 729},       {128, 182, 363, 516},       {91, 128, 258, 363},
    {64, 91, 181, 258},         {45, 64, 127, 181},         {32, 45, 91, 127},
    {431.8, 558.8, 1224, 1584}, {558.8, 863.6, 1584, 2448}, {863.6, 1118, 2448, 3168},
    {241.3, 381, 684, 1080},    {241.3, 304.8, 684, 864},   {215.9, 322.3, 612, 914},
    {215.9, 279.4, 612, 792},   {304.8, 457.2, 864, 1296},  {228.6, 304.8, 648, 864},
    {304.8, 457.2, 864, 1296},  {457.2, 609.6, 1296, 1728}, {609.6, 914.4, 1728, 2592},
    {914.4, 1219, 2592, 3456},  {177.8, 228.6, 504, 648},   {203.2, 254, 576, 720},
    {228.6, 279.4, 648, 792},   {228.6, 304.8, 648, 864},   {254, 279.4, 720, 792},
    {254, 330.2, 720, 936},     {254, 355.6, 720, 1008},    {304.8, 279.4, 864, 792},
    {381, 279.4, 1080, 792},    {184.2, 266.7, 522, 756},   {215.9, 279.4, 612, 792},
    {215.9, 275.1, 610, 780},   {139.7, 215.9, 396, 612},   {227, 356, 643, 1009},
    {305, 487, 864, 1380},      {100, 148, 284, 419},       {200, 148, 567, 419},
    {146, 215, 414, 610},       {97, 151, 275, 428},        {97, 151, 275, 428},
    {377.8, 279.4, 1071, 792},  {215.9, 304.8, 612, 864},   {215.9, 330, 612, 936},
    {250, 353, 708, 1001},      {176, 250, 499, 709},       {176, 125, 499, 354},
    {917, 1297, 2599, 3676},    {648, 917, 1837, 2599},     {458, 648, 1298, 1837},
    {324, 458, 918, 1296},      {229, 324, 649, 918},       {114, 162, 323, 459},
    {114, 229, 324, 648},       {81, 114, 230, 323},        {98.4, 225.4, 279, 639},
    {114.3, 263.5, 324, 747},   {120.7, 279.4, 342, 792},   {127, 292.1, 360, 828},
    {98.43, 190.5, 279, 540},   {92.08, 165.1, 261, 468},   {120, 235, 340, 666},
    {90, 205, 255, 581},        {220, 220, 624, 624},       {110, 230, 312, 652},
    {240, 332, 680, 941},       {216, 277, 612, 785},       {102, 165, 289, 468},
    {102, 176, 289, 499},       {125, 176, 354, 499},       {110, 208, 312, 590},
    {110, 220, 312, 624},       {120, 230, 340, 652},       {160, 230, 454, 652},
    {120, 309, 340, 876},       {229, 324, 649, 918},       {324, 458, 918, 1298},
    {105, 235, 298, 666},
};

// A size within this many points of a standard size is that size.
constexpr int kPaperTolerance = 3;
// 72 points to the inch over 25.4 mm to the inch; the tolerance of 3 points is thus a little over
// 1 mm.
constexpr double kPaperPointsPerMm = 2.83464566929;

} // namespace

QSize paperSizePoints(const PageSetup& page) {
    // Only a page wider than high is swapped, so 297 x 210 is looked up as 210 x 297 and comes
    // back as 842 x 595. A square page counts as portrait.
    const bool landscape = page.width > page.height;
    const double width = landscape ? page.height : page.width;
    const double height = landscape ? page.width : page.height;
    const auto oriented = [landscape](int w, int h) {
        return landscape ? QSize(h, w) : QSize(w, h);
    };
    // Compares doubles exactly, so it catches sizes given with the table's own figures. 210 x 330
    // is listed twice, and the earlier entry decides: 595 x 935, not 595 x 936.
    for (const StandardPaper& paper : kStandardPapers)
        if (width == paper.widthMm && height == paper.heightMm)
            return oriented(paper.widthPoints, paper.heightPoints);
    const int w = qRound(width * kPaperPointsPerMm);
    const int h = qRound(height * kPaperPointsPerMm);
    // Must come before the loose pass: 210 x 330.2 mm rounds to 595 x 936 and finds that entry
    // here, while the tolerance would stop at the earlier 595 x 935.
    for (const StandardPaper& paper : kStandardPapers)
        if (w == paper.widthPoints && h == paper.heightPoints)
            return oriented(paper.widthPoints, paper.heightPoints);
    // Both sides must be near. 216 x 279 mm rounds to 612 x 791 and becomes 612 x 792, the first
    // entry in reach.
    for (const StandardPaper& paper : kStandardPapers)
        if (std::abs(paper.widthPoints - w) <= kPaperTolerance &&
            std::abs(paper.heightPoints - h) <= kPaperTolerance)
            return oriented(paper.widthPoints, paper.heightPoints);
    // No standard paper is near: 100 x 100 mm stays 283 x 283.
    return oriented(w, h);
}

} // namespace kestu::report
