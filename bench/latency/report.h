#pragma once
// The figures of one screen size, for run.sh to lay out beside the other size: tab-separated
// rows "figure<TAB>design<TAB>cell<TAB>target", then the targets' verdicts as "verdict<TAB>text".
#include <string>
#include <vector>

#include "designFigures.h"

// `programs` are the current design, then the baseline if one was measured.
void printReport(const std::string& size, const DesignFigures& floor, const std::vector<const DesignFigures*>& programs,
                 bool withSilence);
