#pragma once

#include <QFrame>
#include <QString>
#include <vector>

#include "explore/ExploreControls.h"

class QLabel;
class QScrollArea;

// The help over the picture: every mouse and key control, from HelpRows, in
// a panel in the middle of the picture (scrolled when the picture is too
// small for it). F1, ?, Escape or a click closes it; the view's keys keep
// working while it shows. It never takes the focus.
class THelpOverlay : public QFrame {
  Q_OBJECT

 public:
  explicit THelpOverlay(QWidget* picture);

  void SetRows(const std::vector<THelpRow>& rows);
  // The rows as text, a line each: "INPUT: DOES".
  QString Text() const { return text_; }

  void Open();
  void Close();
  void Toggle();

 signals:
  void openChanged(bool open);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Place();

  QLabel* table_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QString text_;
};
