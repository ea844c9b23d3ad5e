#pragma once
// The main window: the access gate, the four tool buttons and what they show. Its handlers
// stay short; the tools live in settings/, update/ and housekeeping/ and reach the window only
// through ToolWindow.

#include "archive/archivereader.h"
#include "common/progressbarmodel.h"
#include "common/runvalues.h"
#include "common/toolwindow.h"
#include "config/startupconfig.h"
#include "net/httpclient.h"
#include "net/transferprogress.h"
#include "settings/inifile.h"
#include "update/runevents.h"
#include "update/windowhost.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>

class TForm1 : public QWidget, public ToolWindow {
    Q_OBJECT
  public:
    // The error display and the plain box go through boxHandler when one is given (tests read
    // the boxes that way); otherwise they are real modal message boxes.
    using BoxHandler =
        std::function<void(QMessageBox::Icon, const QString& title, const QString& text)>;
    TForm1(StartupConfig startup, RunValues& values, QString programFilePath,
           BoxHandler boxHandler = {});
    ~TForm1() override;

    // Controls under their designer names.
    QLineEdit* Edit1;
    QPushButton* Button1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QFrame* Panel1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button5;
    QLabel* Label4;
    QLabel* Label27;
    QProgressBar* ProgressBar;
    QPushButton* Button4;
    QPlainTextEdit* Memo1;

    // Runs an event handler's body; a failure that leaves it reaches the error display.
    void runHandler(const std::function<void()>& body);

    // ToolWindow
    void setStatusText(const QString& text) override;
    void setResultLabel(int number, const QString& text) override;
    void setMemoText(const QString& text) override;
    void setProgressMaximum(qint32 maximum) override;
    void setProgressPosition(qint32 position) override;
    qint32 progressPosition() const override;
    void repaintProgress() override;
    void setProgressText(const QString& text) override;
    void setButtonEnabled(ToolButton button, bool enabled) override;
    bool isButtonEnabled(ToolButton button) const override;
    void processMessages() override;
    void showMessageBox(const Text& text) override;

    // The HTTP component, kept with its connection and cookies for the life of the window.
    HttpClient IdHTTP1;
    // The archive reader of the last installation run.
    std::unique_ptr<I7zInArchive> Arch;
    // What a test or a benchmark tool watches of the installation runs; none in the program.
    RunEvents* runEvents = nullptr;

    // Operations of the window; an installation run reaches them through its host.
    void DownloadFile(const QString& url, const QString& dosya, qint64 maxBytes,
                      Durability durability);
    void DeleteDirectory(const QString& Name);

    // Event handlers.
    void FormCreate();
    void FormShow();
    void Button1Click();
    void Edit1KeyPress(QChar& Key);
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void Button4Click();
    void IdHTTP1WorkBegin(qint64 AWorkCountMax);
    void IdHTTP1Work(qint64 AWorkCount);
    void IdHTTP1WorkEnd();

  protected:
    void showEvent(QShowEvent* event) override;
    // A close while the installation run or the import goes on waits until it has ended: the
    // window stays, showing that the tool still works and, at its end, how it ended.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildControls();
    void buildGate();  // Edit1, Button1 and the import's result labels
    void buildPanel(); // Panel1 and the tools inside it
    void connectClick(QPushButton* button, void (TForm1::*handler)());
    void closeWhenToolsEnd();
    QPushButton* buttonOf(ToolButton button) const;
    void showBox(QMessageBox::Icon icon, const QString& text);
    void showFailure(const Text& text);
    // Runs a tool's handler between its start and end in the log.
    void runTool(const QPushButton* button, const std::function<void()>& body);

    StartupConfig startup_;
    RunValues& values_;
    QString programFilePath_;
    QString title_;
    BoxHandler boxHandler_;
    TransferProgress progress_{*this};
    WindowHost host_{IdHTTP1, *this};
    ProgressBarModel progressBar_;
    bool shown_ = false;
    std::unique_ptr<IniFile> FIni; // the settings object, from a template click to an import's end
    bool FImporting = false;       // an import is under way
    bool FInstalling = false;      // an installation run is under way
    bool closeWaiting_ = false;    // a close came while one of them ran
};
