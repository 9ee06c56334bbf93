#pragma once

#include <QLabel>

// One line at the top left of the picture that says where the help is, for
// a first start: it goes at the first click, wheel or key on the picture,
// when the help opens, or after kShownMs.
class TStartHint : public QLabel {
  Q_OBJECT

 public:
  static constexpr int kShownMs = 20000;

  explicit TStartHint(QWidget* picture);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Place();
};
