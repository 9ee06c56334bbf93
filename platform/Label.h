#pragma once

#include <QLabel>
#include <functional>

#include "palette/Color.h"

// A label with a background colour and a caption colour of its own that
// reports mouse presses with the button, the modifier keys and the position.
// One that takes the focus also answers the keyboard: Space or Return is a
// press of the left button, the context-menu key (or Shift+F10) one of the
// right, both reported at the label's middle; it shows the focus with a
// frame in its caption colour.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  using MouseDownHandler = std::function<void(TLabel* sender, Qt::MouseButton button,
                                              Qt::KeyboardModifiers shift, int x, int y)>;

  explicit TLabel(QWidget* parent = nullptr) : QLabel(parent) {}

  void SetOnMouseDown(MouseDownHandler handler) { onMouseDown_ = std::move(handler); }

  TColor Color() const;
  void SetColor(TColor color);  // opaque background
  TColor FontColor() const;
  void SetFontColor(TColor color);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Press(Qt::MouseButton button, Qt::KeyboardModifiers shift);

  MouseDownHandler onMouseDown_;
};
