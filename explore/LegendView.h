#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <cstdint>
#include <vector>

#include "picture/ColorLegend.h"

// The legend's entries as a list model: a swatch and what it stands for,
// hidden ones marked. Rows are made as they are shown, so that 65535
// residues cost no more than a screenful.
class TLegendModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;

  void Set(TColorLegend legend, std::vector<std::uint32_t> hidden);
  const TColorLegend& Legend() const { return legend_; }
  bool Hidden(std::size_t index) const { return index < hidden_.size() && hidden_[index]; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // Display: the label ("… (hidden)" when hidden); Decoration: the colour;
  // ToolTip: what a click does.
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  TColorLegend legend_;
  std::vector<bool> hidden_;
};

// The legend beside the picture: which colour is which residue, exponent
// or "0 / not 0". A click on an entry hides its cells (drawn as the
// background) or shows them again (entryClicked; the window decides). It
// scrolls (wheel, scroll bar); it never takes the focus, so the keys stay
// the view's.
class TLegendView : public QListView {
  Q_OBJECT

 public:
  explicit TLegendView(QWidget* parent = nullptr);

  TLegendModel& Model() const { return *model_; }
  void Set(const TColorLegend& legend, const std::vector<std::uint32_t>& hidden);
  // The rectangle of entry `index`, in the viewport's coordinates (for clicks).
  QRect EntryRect(int index) const;

 signals:
  void entryClicked(std::uint32_t index);

 private:
  TLegendModel* model_ = nullptr;
};
