#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "window/Unit1.h"
#include "palette/Random.h"
#include "platform/Label.h"
#include "platform/SpinEdit.h"

// A fresh window as the program starts it, with the random source back at the
// start of a run.
inline std::unique_ptr<TForm1> NewWindow() {
  ProgramRandom() = TRandomSource{};
  auto form = std::make_unique<TForm1>();
  form->show();
  static_cast<void>(QTest::qWaitForWindowExposed(form.get()));
  return form;
}

inline void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

// Types text into a spin edit as a user would, replacing what it held.
inline void TypeInto(TCSpinEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Runs `action` from inside the next event pass, that is, from inside a
// drawing that is handling events between its rows.
inline void DuringNextEventPass(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }
