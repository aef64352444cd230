#pragma once

// The derived windows the framework tests drive, described by the files in windows/.

#include "forms/TF_Consult_Form5.h"
#include "forms/TF_Print_Form5.h"
#include "forms/TF_Single_Form5.h"

#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/Memo.h"
#include "platform/ui/grid/DataGrid.h"

#include <functional>

namespace kestu::test {

class TF_TestSingle : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    using TF_Single_Form5::TF_Single_Form5;
    ui::Published<ui::Edit> Edit1{this, "Edit1"};
    ui::Published<ui::Edit> Edit2{this, "Edit2"};
    ui::Published<ui::Memo> Memo1{this, "Memo1"};
};

class TF_TestSairRebound : public TF_TestSingle {
    Q_OBJECT
public:
    using TF_TestSingle::TF_TestSingle;
    int confirmations = 0;
public slots:
    void ConfirmExit(QObject*) { ++confirmations; }
};

class TF_TestConsult : public forms::TF_Consult_Form5 {
    Q_OBJECT
public:
    using TF_Consult_Form5::TF_Consult_Form5;
    ui::Published<ui::Edit> Edit1{this, "Edit1"};
    ui::Published<ui::DataGrid> DBGrid1{this, "DBGrid1"};
    QStringList log;
    std::function<void()> onExit;
public slots:
    void Edit1Exit(QObject*) {
        log << QStringLiteral("Edit1Exit");
        if (onExit)
            onExit();
    }
    void B_LocalizaClick(QObject* Sender) {
        TF_Consult_Form5::B_LocalizaClick(Sender);
        log << QStringLiteral("locate");
    }
};

class TF_TestReport : public forms::TF_Print_Form5 {
    Q_OBJECT
public:
    using TF_Print_Form5::TF_Print_Form5;
    ui::Published<ui::Edit> Edit1{this, "Edit1"};
    ui::Published<ui::Edit> Edit2{this, "Edit2"};
    ui::Published<ui::DataGrid> DBGrid1{this, "DBGrid1"};
    QStringList log;
    std::function<void(QObject* sender)> onRun;
public slots:
    void Edit1Exit(QObject*) { log << QStringLiteral("Edit1Exit"); }
    void B_VisualizaClick(QObject* Sender) { run(QStringLiteral("view"), Sender); }
    void B_ImprimeClick(QObject* Sender) { run(QStringLiteral("print"), Sender); }

private:
    void run(const QString& what, QObject* sender) {
        log << what + (buttonClicked() ? QStringLiteral(" guarded") : QString());
        if (onRun)
            onRun(sender);
    }
};

} // namespace kestu::test
