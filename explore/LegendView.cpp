/*
 * Shows the colour legend as a flat list and reports clicks on it by row number. The view's Set
 * hands the legend and the hidden indexes to its model; the model answers the list's queries from
 * them, one row and role at a time. A click changes nothing here: the marks change when Set is
 * called again with a new hidden list.
 */
#include "explore/LegendView.h"

#include <QFont>

#include "platform/QtColor.h"

void TLegendModel::Set(TColorLegend legend, std::vector<std::uint32_t> hidden) {
  // Compared before legend_ is replaced. A different row count needs a full model reset, and its
  // begin call must come before the data changes.
  const bool sameRows = legend.Size() == legend_.Size();
  if (!sameRows) beginResetModel();
  legend_ = std::move(legend);
  hidden_.assign(legend_.Size(), false);
  for (const std::uint32_t i : hidden) {
    // The flags start all false, and an index past the last entry is ignored: with 3 entries and
    // hidden {1, 7} only row 1 is marked.
    if (i < hidden_.size()) hidden_[i] = true;
  }
  if (!sameRows) {
    endResetModel();
  } else if (legend_.Size() > 0) {
    // The same entries in new colours (cycling): the rows stay, the view repaints.
    emit dataChanged(index(0), index(static_cast<int>(legend_.Size()) - 1));
  }
}

int TLegendModel::rowCount(const QModelIndex& parent) const {
  // A valid parent would be a list entry, and entries have no children.
  return parent.isValid() ? 0 : static_cast<int>(legend_.Size());
}

QVariant TLegendModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= legend_.Size()) return {};
  const auto i = static_cast<std::size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return QString::fromStdString(legend_.Label(i)) + (Hidden(i) ? QStringLiteral(" (hidden)") : QString());
    case Qt::DecorationRole:
      return ToQColor(legend_.Colors[i]);
    case Qt::FontRole: {
      QFont font;
      font.setStrikeOut(Hidden(i));
      return font;
    }
    case Qt::ToolTipRole:
      return Hidden(i) ? QStringLiteral("Click to show these cells again")
                       : QStringLiteral("Click to hide these cells (drawn as the background)");
    default:
      return {};
  }
}

TLegendView::TLegendView(QWidget* parent) : QListView(parent), model_(new TLegendModel(this)) {
  setObjectName(QStringLiteral("legend"));
  setAccessibleName(QStringLiteral("Legend"));
  setAccessibleDescription(QStringLiteral("Which colour is which residue or exponent; a click hides or shows its cells"));
  setModel(model_);
  // One height for every row: the list lays out 65535 entries without measuring each.
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);  // the keys stay the view's; the wheel and the scroll bar scroll
  setFixedWidth(150);
  // The row of the model is also the index into the legend, so it is passed on unchanged.
  connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) emit entryClicked(static_cast<std::uint32_t>(index.row()));
  });
}

void TLegendView::Set(const TColorLegend& legend, const std::vector<std::uint32_t>& hidden) {
  model_->Set(legend, hidden);
}

QRect TLegendView::EntryRect(int index) const { return visualRect(model_->index(index)); }
