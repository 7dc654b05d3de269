#pragma once
// A drop-down list that cuts no name: its popup is as wide as its longest
// entry (at least as wide as the list), and each entry carries its full name
// as its tooltip. Run again whenever the entries change.
class QComboBox;

namespace reviv {

void showFullNames(QComboBox* list);

}  // namespace reviv
