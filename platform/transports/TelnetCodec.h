#pragma once

#include <QByteArray>

struct telnet_t;
union telnet_event_t;

// The Telnet layer of the network client, over libtelnet: takes what the wire brings and
// gives the data and the answers to send back; takes data to send and gives its wire
// form (0xFF doubled). Answers TTYPE with the terminal type and NAWS with the window size.
// Commands are no data: the IAC DM that ends a server's SYNCH leaves nothing behind.
//
// Outside binary mode a server sends a CR that ends no line as CR NUL: the NUL belongs to
// that line end and is dropped, in whatever pieces the wire brings the pair. A server may
// send in binary mode (it offers BINARY and we agree): then every byte is data. We never
// send in binary mode ourselves, so that the server keeps reading CR LF as one end of line.
//
// ECHO (option 1) and SUPPRESS-GO-AHEAD (option 3) follow their negotiation setting:
// Request (4) asks the server for the option as soon as the connection is up;
// any other value (1 is what sessions store) only answers what the server offers.
// Both settings accept the server's echo and go-ahead suppression when offered.
//
// Stream compression (COMPRESS2) is never agreed, and its start marker is taken out of the
// wire before libtelnet sees it: libtelnet would otherwise start inflating on the marker
// alone, agreed or not, and a small stream can inflate to hundreds of megabytes.
class TelnetCodec
{
public:
    enum Negotiation { AnswerOnly = 1, Request = 4 };

    TelnetCodec(int echoSetting, int sgaSetting, const QByteArray &terminalType, int columns, int rows);
    ~TelnetCodec();
    TelnetCodec(const TelnetCodec &) = delete;
    TelnetCodec &operator=(const TelnetCodec &) = delete;

    // The opening negotiation; call once the connection is up.
    void start();
    // Wire bytes in; the data among them is appended to data.
    void receive(const QByteArray &wire, QByteArray *data);
    void send(const QByteArray &data);
    void setWindowSize(int columns, int rows);
    // What must go out on the wire, emptied by the call.
    QByteArray takeOutput();

private:
    // Where the wire stands, as far as finding a compression start marker needs.
    enum class Wire { Data, Iac, Option, SbOption, SbData, SbIac, Marker, MarkerIac };

    QByteArray withoutCompressionMarker(const QByteArray &wire);
    static void handler(telnet_t *telnet, telnet_event_t *event, void *user);
    void takeData(const char *bytes, size_t size);
    void sendWindowSize();

    telnet_t *m_telnet = nullptr;
    int m_echoSetting;
    int m_sgaSetting;
    QByteArray m_terminalType;
    int m_columns;
    int m_rows;
    bool m_nawsOn = false;
    bool m_binaryIn = false; // the server sends in binary mode
    bool m_afterCr = false;  // the last data byte was a CR (outside binary mode)
    QByteArray m_output;
    QByteArray *m_data = nullptr;
    Wire m_wire = Wire::Data;
};
