#include "TF_Single_Form5.h"

#include "EnterNavigation.h"

#include "platform/ui/Application.h"

namespace kestu::forms {

TF_Single_Form5::TF_Single_Form5(QWidget* owner)
    : TF_Global_Form5(owner) {}

void TF_Single_Form5::FormCreate(QObject*) {
    // Lets a window created from inside another window's handler settle before it is used.
    ui::Application::instance().processMessages();
}

void TF_Single_Form5::FormShow(QObject*) {}

void TF_Single_Form5::FormDestroy(QObject*) {}

void TF_Single_Form5::FormKeyPress(QObject*, QChar& Key) {
    enterNavigation(*this, Key);
}

void TF_Single_Form5::B_SairClick(QObject*) {
    close();
}

void TF_Single_Form5::Sair1Click(QObject*) {
    B_Sair->performClick();
}

} // namespace kestu::forms
