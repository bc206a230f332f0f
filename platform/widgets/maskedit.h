#pragma once
// A line edit that takes its input form from an edit mask (editmask.h). With an empty
// mask it is a plain line edit. value() is what a field stores, shownText() what the
// user sees; setValue() shows a stored value.
#include <QLineEdit>

#include "editmask.h"

namespace velmor {

class MaskEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit MaskEdit(QWidget* parent = nullptr);

  // Replaces the mask; the value shown so far is kept and shown in the new form.
  void setEditMask(const QString& notation);
  // The width of what the value may hold (0: any): a mask that would store more is
  // cut to the positions that fit, so that nothing typed is lost on the way in.
  void setStoredWidth(int width);
  const EditMask& editMask() const { return mask_; }

  // Whether unfilled required positions may be handed over (they are refused if not).
  void setIgnoreBlanks(bool on) { ignoreBlanks_ = on; }
  bool ignoreBlanks() const { return ignoreBlanks_; }

  void setValue(const QString& stored);
  QString value() const;
  QString shownText() const { return displayText(); }
  bool isAcceptable() const { return mask_.isAcceptable(displayText(), ignoreBlanks_); }

 signals:
  // The content changed, by typing or by setValue().
  void contentChanged();

 private:
  void applyMask();

  QString notation_;
  int storedWidth_ = 0;
  EditMask mask_;
  bool ignoreBlanks_ = false;
};

}  // namespace velmor
