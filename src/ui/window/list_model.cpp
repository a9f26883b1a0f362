#include "ui/window/list_model.hpp"

namespace quorvane::ui {

std::vector<QString> occurrence_keys(std::vector<QString> keys) {
    QHash<QString, int> seen;
    seen.reserve(static_cast<qsizetype>(keys.size()));
    for (auto& k : keys) {
        const int n = seen[k]++;
        // A unit separator cannot occur in an id or a shown text, so "a" and "a\x1f1" never meet.
        if (n > 0) k += QChar(0x1f) + QString::number(n);
    }
    return keys;
}

}  // namespace quorvane::ui
