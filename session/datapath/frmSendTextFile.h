#pragma once

#include "session/datapath/FileSenderDialog.h"

// "Transmit Text File": the file line by line, one line on each turn of the event loop
// after a start delay of 500 ms. A line ends at LF, CR LF or a lone CR, and goes out
// followed by the session's resolved terminator (CR when that is empty). Abort takes effect
// after the line in hand; the counters then show the whole file, as at every finish.
class frmSendTextFile : public FileSenderDialog
{
    Q_OBJECT
public:
    explicit frmSendTextFile(QWidget *parent = nullptr);

    QString TextFile;

protected:
    QString filePath() const override { return TextFile; }
    void startSending() override;
    void cmdAbort_Click() override;
    void stopAborted() override;

private:
    void nextLine();
    void finishLines();
    // The next line without its end; false at the end of the file.
    bool readLine(QByteArray *line);

    bool m_abortRequested = false;
    qint64 m_consumed = 0; // bytes of the file read so far, line ends included
    quint64 m_run = 0;     // the send the queued turns belong to
};

// The program's one instance for the menu command.
frmSendTextFile &SendTextFileDialog();
