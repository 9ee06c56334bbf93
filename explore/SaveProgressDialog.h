#pragma once

#include <QProgressDialog>
#include <QString>

class TSaveJob;

// The progress of a save in work beside the window (not modal): its step
// and how far it is, and Cancel, which asks the job to stop.
class TSaveProgressDialog : public QProgressDialog {
  Q_OBJECT

 public:
  // `job` outlives the dialog; `name` is the file's name, as the user chose it.
  TSaveProgressDialog(TSaveJob& job, const QString& name, QWidget* parent);
};
