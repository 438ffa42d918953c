// ringtest's two verdicts, the lines it prints when point A lies in the
// ring and when it does not, as ringtest/main.cpp writes them. Made from
// that file by scripts/page-texts; never edited by hand.
export const RINGTEST_INSIDE = "Точка А лежит в заштрихованной области";
export const RINGTEST_OUTSIDE = "Точка А не лежит в заштрихованной области";
