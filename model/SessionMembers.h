#pragma once

// The members of a session, once: the class, the file writer's order, the reader's dispatch
// and the by-name interface are all expanded from this list, so that they cannot drift.
//
// The list is in file order: groups as the file holds them, and within a group the
// elements as they are written. Each line:
//
//   X(number, member, element, kind, default, group, rule, connection)
//
//   number      the member's position in the by-name interface (1..178)
//   member      the member's name, as scripts and the program use it
//   element     the element that holds it in a session file (group None: not stored)
//   kind        Text, Bool, Int16, Int32, or Port (a port number: 32-bit, files read
//               -32768..65535 so that old 16-bit values and every valid port read)
//   default     the value of a new object ({} for empty, 0, false)
//   group       the element's group under "settings" (Font sits inside preferences)
//   rule        how the reader turns the text into the member:
//                 Plain           by the member's kind
//                 Lenient         the number the text begins with (no number gives 0)
//                 UserNameCipher  enciphered credential, user-name pass phrase
//                 PasswordCipher  enciphered credential, password pass phrase
//                 UserNameCipherOrClear, PasswordCipherOrClear
//                                 the same, where older files held the value in clear:
//                                 text that does not decipher is taken as it stands
//                 FromPath        not read: set from the path that was read
//                 FontName        text; "Arial" in any case becomes "Fixedsys"
//   connection  1 when the connection-only reader takes the element back
#define SESSION_MEMBERS(X) \
    X(1, sSessionName, sSessionName, Text, {}, details, Plain, 0) \
    X(2, sSessionGroup, sSessionGroup, Text, {}, details, Plain, 0) \
    X(3, sSessionFile, sSessionFile, Text, {}, details, FromPath, 0) \
    X(4, sSessionPath, sSessionPath, Text, {}, details, FromPath, 0) \
    \
    X(6, ConnectionMethod, ConnectionMethod, Int16, 0, connection, Plain, 1) \
    X(7, sHost, sHost, Text, {}, connection, Plain, 1) \
    X(8, lPort, lPort, Int32, 0, connection, Plain, 1) \
    X(9, bAutoLogon, bAutoLogon, Bool, false, connection, Plain, 1) \
    X(10, bAutoLogonWaitForPrompt, bAutoLogonWaitForPrompt, Bool, false, connection, Plain, 1) \
    X(11, sAutoLogonPrompt, sAutoLogonPrompt, Text, {}, connection, Plain, 1) \
    X(87, sLogonCommand, sLogonCommand, Text, {}, connection, Plain, 1) \
    X(12, sUsername, sUsername, Text, {}, connection, UserNameCipher, 0) \
    X(13, sPassword, sPassword, Text, {}, connection, PasswordCipher, 0) \
    X(14, ComPort, ComPort, Int16, 0, connection, Plain, 1) \
    X(15, ComBaud, ComBaud, Int32, 0, connection, Plain, 1) \
    X(16, ComParity, ComParity, Int16, 0, connection, Plain, 1) \
    X(17, ComDataBits, ComDataBits, Int16, 0, connection, Plain, 1) \
    X(18, ComStopBits, ComStopBits, Int16, 0, connection, Plain, 1) \
    X(19, ComFlowControl, ComFlowControl, Int16, 0, connection, Plain, 1) \
    X(20, ComDTR, ComDTR, Bool, true, connection, Plain, 1) \
    X(21, ComRTS, ComRTS, Bool, false, connection, Plain, 1) \
    X(26, sFTPHost, sFTPHost, Text, {}, connection, Plain, 1) \
    X(27, sFTPUserName, sFTPUserName, Text, {}, connection, UserNameCipherOrClear, 1) \
    X(28, sFTPPassword, sFTPPassword, Text, {}, connection, PasswordCipherOrClear, 1) \
    X(73, bAutoConnect, bAutoConnect, Bool, false, connection, Plain, 1) \
    X(88, ProxyType, ProxyType, Int16, 0, connection, Plain, 0) \
    X(89, ProxyHostname, ProxyHostname, Text, {}, connection, Plain, 0) \
    X(90, ProxyPort, ProxyPort, Port, 0, connection, Plain, 0) \
    X(91, ProxyUsername, ProxyUsername, Text, {}, connection, UserNameCipherOrClear, 0) \
    X(92, ProxyPassword, ProxyPassword, Text, {}, connection, PasswordCipher, 0) \
    X(101, SSHAuthenticationMethod, SSHAuthenticationMethod, Int32, 0, connection, Plain, 1) \
    X(102, SSHCompression, SSHCompression, Int16, 0, connection, Plain, 1) \
    X(103, SSHEncryption, SSHEncryption, Int16, 0, connection, Plain, 1) \
    X(105, SSHForwardHostname, SSHForwardHostname, Text, {}, connection, Plain, 1) \
    X(106, SSHForwardPort, SSHForwardPort, Port, 0, connection, Plain, 1) \
    X(135, bActiveTelnetNegotiation, ActiveTelnetNegotiation, Bool, true, connection, Plain, 1) \
    X(143, autoReconnect, AutoReconnect, Bool, false, connection, Plain, 0) \
    X(151, ModemToneDialing, ModemToneDialing, Bool, true, connection, Plain, 1) \
    X(152, ModemTelephoneNumber, ModemTelephoneNumber, Text, {}, connection, Plain, 1) \
    X(153, ModemName, ModemName, Text, {}, connection, Plain, 1) \
    X(154, modemIndex, ModemIndex, Int16, -1, connection, Plain, 1) \
    X(155, ModemWaitForDialTone, ModemWaitForDialTone, Bool, false, connection, Plain, 1) \
    X(156, ModemListen, ModemListen, Bool, false, connection, Plain, 1) \
    X(157, ModemHayesDial, ModemHayesDial, Bool, false, connection, Plain, 1) \
    X(158, ModemHayesInit, ModemHayesInit, Text, {}, connection, Plain, 1) \
    X(159, ModemHayesAnswer, ModemHayesAnswer, Text, {}, connection, Plain, 1) \
    X(167, PrivateKeyFile, PrivateKeyFile, Text, {}, connection, Plain, 0) \
    X(168, PrivateKeyPassphrase, PrivateKeyPassphrase, Text, {}, connection, PasswordCipher, 0) \
    X(170, UDPRemoteAddress, UDPRemoteAddress, Text, QStringLiteral("*"), connection, Plain, 1) \
    X(171, UDPRemotePort, UDPRemotePort, Port, 1, connection, Lenient, 1) \
    X(172, UDPLocalAddress, UDPLocalAddress, Text, QStringLiteral("*"), connection, Plain, 1) \
    X(173, UDPLocalPort, UDPLocalPort, Port, 0, connection, Lenient, 1) \
    X(174, UDPIncludeSender, UDPIncludeSender, Bool, false, connection, Plain, 1) \
    X(175, TCPLocalAddress, TCPLocalAddress, Text, QStringLiteral("*"), connection, Plain, 1) \
    X(176, TCPLocalPort, TCPLocalPort, Port, 8081, connection, Lenient, 1) \
    X(177, TCPIncludeSender, TCPIncludeSender, Bool, false, connection, Plain, 1) \
    \
    X(93, TerminalEmulation, TerminalEmulation, Int16, 0, terminal, Plain, 0) \
    X(94, TerminalType, TerminalType, Text, QStringLiteral("none"), terminal, Plain, 0) \
    X(95, TerminalRows, TerminalRows, Int16, 25, terminal, Plain, 0) \
    X(96, TerminalColumns, TerminalColumns, Int16, 80, terminal, Plain, 0) \
    X(98, TerminalAutoRows, TerminalAutoRows, Bool, false, terminal, Plain, 0) \
    X(99, TerminalAutoCols, TerminalAutoCols, Bool, false, terminal, Plain, 0) \
    X(97, TerminalActive, TerminalActive, Bool, false, terminal, Plain, 0) \
    X(100, TerminalIgnoreANSI, TerminalIgnoreANSI, Bool, false, terminal, Plain, 0) \
    X(133, TerminalBackLog, TerminalBackLog, Int16, 100, terminal, Plain, 0) \
    X(134, TerminalTimeout, TerminalTimeout, Int16, 0, terminal, Plain, 0) \
    X(136, bSendDELCmdOnBSKeypress, TerminalSendDELOnBSKeypress, Bool, false, terminal, Plain, 0) \
    X(164, TerminalRevealANSIEscapeCodes, TerminalRevealANSIEscapeCodes, Bool, false, terminal, Plain, 0) \
    X(165, TerminalPreventKeyboardRedirection, TerminalPreventKeyboardRedirection, Bool, false, terminal, Plain, 0) \
    X(169, TerminalCursorHeight, TerminalCursorHeight, Int16, 0, terminal, Lenient, 0) \
    \
    X(22, bUseGlobalStartCmd, bUseGlobalStartCmd, Bool, false, startcommands, Plain, 0) \
    X(23, bUseLocalStartCmd, bUseLocalStartCmd, Bool, false, startcommands, Plain, 0) \
    X(24, sLocalStartCommands, sLocalStartCommands, Text, {}, startcommands, Plain, 0) \
    \
    X(5, sSessionColorFile, sSessionColorFile, Text, {}, preferences, Plain, 0) \
    X(25, bLocalEcho, bLocalEcho, Bool, false, preferences, Plain, 0) \
    X(29, DataFormat, DataFormat, Int16, 0, preferences, Plain, 0) \
    X(30, bLineHighlight, bLineHighlight, Bool, false, preferences, Plain, 0) \
    X(31, bLineNumbering, bLineNumbering, Bool, false, preferences, Plain, 0) \
    X(32, nLineNumberFormat, nLineNumberFormat, Int16, 0, preferences, Plain, 0) \
    X(33, sLineNumberStart, sLineNumberStart, Text, {}, preferences, Plain, 0) \
    X(34, lBackgroundColor, lBackgroundColor, Int32, 0, preferences, Plain, 0) \
    X(35, lForegroundColor, lForegroundColor, Int32, 0, preferences, Plain, 0) \
    X(36, sFontName, sFontName, Text, {}, Font, FontName, 0) \
    X(37, bFontBold, bFontBold, Bool, false, Font, Plain, 0) \
    X(38, nFontSize, nFontSize, Int16, 0, Font, Plain, 0) \
    X(39, bFontItalic, bFontItalic, Bool, false, Font, Plain, 0) \
    X(40, bLogEnabled, bLogEnabled, Bool, false, preferences, Plain, 0) \
    X(41, sLogFile, sLogFile, Text, {}, preferences, Plain, 0) \
    X(42, bConnected, bConnected, Bool, false, preferences, Plain, 0) \
    X(43, sRestoreCommands, sRestoreCommands, Bool, false, preferences, Plain, 0) \
    X(44, bVT100Emulation, bVT100Emulation, Bool, false, preferences, Plain, 0) \
    X(45, sCommandDelimiter, sCommandDelimiter, Text, {}, preferences, Plain, 0) \
    X(46, bMultiCommandEnabled, bMultiCommandEnabled, Bool, false, preferences, Plain, 0) \
    X(47, bAdvancedSendCommandsEnabled, bAdvancedSendCommandsEnabled, Bool, false, preferences, Plain, 0) \
    X(48, bInternalCommandsEnabled, bInternalCommandsEnabled, Bool, false, preferences, Plain, 0) \
    X(49, bBufferSendCommands, bBufferSendCommands, Bool, false, preferences, Plain, 0) \
    X(50, bBufferSendCommandsKeepHistory, bBufferSendCommandsKeepHistory, Bool, false, preferences, Plain, 0) \
    X(51, nBufferSendCommandHistoryCount, nBufferSendCommandHistoryCount, Int16, 0, preferences, Plain, 0) \
    X(52, bAutoCompleteEnabled, bAutoCompleteEnabled, Bool, false, preferences, Plain, 0) \
    X(53, bAutoCompleteCaseSensitive, bAutoCompleteCaseSensitive, Bool, false, preferences, Plain, 0) \
    X(54, bVariableReplacementEnabled, bVariableReplacementEnabled, Bool, false, preferences, Plain, 0) \
    X(55, bRebootEnabled, bRebootEnabled, Bool, false, preferences, Plain, 0) \
    X(56, sRebootSequence, sRebootSequence, Text, {}, preferences, Plain, 0) \
    X(57, bRebootDelay, bRebootDelay, Bool, false, preferences, Plain, 0) \
    X(58, nRebootReconnectTimer1, nRebootReconnectTimer1, Int16, 0, preferences, Plain, 0) \
    X(59, nRebootReconnectTimer2, nRebootReconnectTimer2, Int16, 0, preferences, Plain, 0) \
    X(178, ClearScreenOnReboot, ClearScreenOnReboot, Bool, false, preferences, Plain, 0) \
    X(60, sNotes, sNotes, Text, {}, preferences, Plain, 0) \
    X(61, nCharacterDelay, nCharacterDelay, Int16, 0, preferences, Plain, 0) \
    X(62, bAlwaysStartThisSessionMaximized, bAlwaysStartThisSessionMaximized, Bool, false, preferences, Plain, 0) \
    X(63, bDisplayWhiteSpace, bDisplayWhiteSpace, Bool, false, preferences, Plain, 0) \
    X(64, bSmoothScrolling, bSmoothScrolling, Bool, false, preferences, Plain, 0) \
    X(65, bVScrollVisible, bVScrollVisible, Bool, false, preferences, Plain, 0) \
    X(66, bHScrollVisible, bHScrollVisible, Bool, false, preferences, Plain, 0) \
    X(67, bColorSyntax, bColorSyntax, Bool, false, preferences, Plain, 0) \
    X(68, bEnableColumnSel, bEnableColumnSel, Bool, false, preferences, Plain, 0) \
    X(69, bEnableDragDrop, bEnableDragDrop, Bool, false, preferences, Plain, 0) \
    X(70, bUndoLimited, bUndoLimited, Bool, false, preferences, Plain, 0) \
    X(71, nUndoLimit, nUndoLimit, Int16, 0, preferences, Plain, 0) \
    X(72, nConversionFormat, nConversionFormat, Int16, 0, preferences, Plain, 0) \
    X(131, nGroupBytes, nGroupBytes, Int16, 1, preferences, Lenient, 0) \
    X(83, sLastCommands, sLastCommands, Text, {}, preferences, Plain, 0) \
    X(84, bAttachToolbartoTop, bAttachToolbartoTop, Bool, false, preferences, Plain, 0) \
    X(85, bSendDisconnectCMD, bSendDisconnectCMD, Bool, false, preferences, Plain, 0) \
    X(86, sDisconnectCommand, sDisconnectCommand, Text, {}, preferences, Plain, 0) \
    X(123, TerminatingCharEnabled, TerminatingCharEnabled, Bool, true, preferences, Plain, 0) \
    X(124, TerminatingCharacter, TerminatingCharacter, Text, QStringLiteral("\"13,10\""), preferences, Plain, 0) \
    X(121, bAutoLineWrap, bAutoLineWrap, Bool, false, preferences, Plain, 0) \
    X(122, lAutoLineWrapLength, lAutoLineWrapLength, Int32, 80, preferences, Plain, 0) \
    X(132, bFixReversedCRLF, bFixReversedCRLF, Bool, false, preferences, Plain, 0) \
    X(137, bForceNewLineTracking, bForceNewLineTracking, Bool, false, preferences, Plain, 0) \
    X(138, bPolledDataReceiveMode, bPolledDataReceiveMode, Bool, false, preferences, Plain, 0) \
    X(142, AppendLineFeedToLineEnds, AppendLineFeedToLineEnds, Bool, false, preferences, Plain, 0) \
    X(144, FilterNullBytes, FilterNullBytes, Bool, false, preferences, Plain, 0) \
    X(145, FileTransferSendFile, FileTransferSendFile, Text, {}, preferences, Plain, 0) \
    X(146, FileTransferProtocol, FileTransferProtocol, Text, {}, preferences, Plain, 0) \
    X(147, FileTransferReceivePath, FileTransferReceivePath, Text, {}, preferences, Plain, 0) \
    X(148, FileTransferReceiveFile, FileTransferReceiveFile, Text, {}, preferences, Plain, 0) \
    X(160, CommandPrefix, CommandPrefix, Text, {}, preferences, Plain, 0) \
    X(162, CommandPrefixEnabled, CommandPrefixEnabled, Bool, false, preferences, Plain, 0) \
    X(161, CommandSuffix, CommandSuffix, Text, {}, preferences, Plain, 0) \
    X(163, CommandSuffixEnabled, CommandSuffixEnabled, Bool, false, preferences, Plain, 0) \
    \
    X(74, passComPort, passComPort, Int16, 0, passmode, Plain, 0) \
    X(75, passComBaud, passComBaud, Int32, 0, passmode, Plain, 0) \
    X(76, passComParity, passComParity, Int16, 0, passmode, Plain, 0) \
    X(77, passComDataBits, passComDataBits, Int16, 0, passmode, Plain, 0) \
    X(78, passComStopBits, passComStopBits, Int16, 0, passmode, Plain, 0) \
    X(80, bEnablePassIdentify, bEnablePassIdentify, Bool, false, passmode, Plain, 0) \
    X(79, passComFlowControl, passComFlowControl, Int16, 0, passmode, Plain, 0) \
    X(81, sPassInput, sPassInput, Text, {}, passmode, Plain, 0) \
    X(82, sPassOutput, sPassOutput, Text, {}, passmode, Plain, 0) \
    \
    X(107, LOGAutoDate, LOGAutoDate, Bool, false, logoptions, Plain, 0) \
    X(108, LOGAutoSize, LOGAutoSize, Bool, false, logoptions, Plain, 0) \
    X(109, LOGMaxFileSize, LOGMaxFileSize, Int32, 10240, logoptions, Plain, 0) \
    X(110, LOGHeader, LOGHeader, Bool, true, logoptions, Plain, 0) \
    X(111, LOGFooter, LOGFooter, Bool, true, logoptions, Plain, 0) \
    X(112, LOGTimeStampLines, LOGTimeStampLines, Bool, false, logoptions, Plain, 0) \
    X(113, LOGTimeStampFormat, LOGTimeStampFormat, Text, QStringLiteral("hh:mm:ss.fff"), logoptions, Plain, 0) \
    X(114, LOGEndOfLineTerminator, LOGEndOfLineTerminator, Int16, 0, logoptions, Plain, 0) \
    X(115, LOGEndOfLineTerminatorChar, LOGEndOfLineTerminatorChar, Text, {}, logoptions, Plain, 0) \
    X(116, LOGFileAutoDate, LOGFileAutoDate, Bool, false, logoptions, Plain, 0) \
    X(117, LOGFileAutoNumber, LOGFileAutoNumber, Bool, true, logoptions, Plain, 0) \
    X(118, LOGAutoClear, LOGAutoClear, Bool, true, logoptions, Plain, 0) \
    X(119, LOGAutoStart, LOGAutoStart, Bool, false, logoptions, Plain, 0) \
    X(120, LOGStripCRLF, LOGStripCRLF, Bool, false, logoptions, Plain, 0) \
    X(166, LOGRaw, LOGRaw, Bool, false, logoptions, Plain, 0) \
    \
    X(125, bPostProcessing, Enabled, Bool, false, postprocessing, Plain, 0) \
    X(127, sPostProcessingScript, ScriptFile, Text, {}, postprocessing, Plain, 0) \
    X(128, sPostProcessingFunction, Function, Text, {}, postprocessing, Plain, 0) \
    X(126, sPostProcessingLanguage, Language, Text, QStringLiteral("VBScript"), postprocessing, Plain, 0) \
    \
    X(129, bKeepAlive, Enabled, Bool, false, KeepAlive, Plain, 0) \
    X(130, nKeepAliveTimeout, Timeout, Int16, 30, KeepAlive, Plain, 0) \
    \
    X(139, TransmissionsDelayEnabled, Enabled, Bool, false, TransmissionDelay, Plain, 0) \
    X(140, TransmissionsLineDelay, LineDelay, Int16, 0, TransmissionDelay, Plain, 0) \
    X(141, TransmissionsCharacterDelay, CharacterDelay, Int16, 0, TransmissionDelay, Plain, 0) \
    \
    X(149, TimestampEnabled, Enabled, Bool, false, Timestamp, Plain, 0) \
    X(150, TimestampLineDelimiter, LineDelimiter, Int32, 0, Timestamp, Plain, 0) \
    \
    X(104, SSHPrivateKey, SSHPrivateKey, Text, {}, None, Plain, 0)

// The groups under "settings", in file order; Font is written inside preferences.
#define SESSION_GROUPS(G) \
    G(details) G(connection) G(terminal) G(startcommands) G(preferences) G(Font) G(passmode) \
    G(logoptions) G(postprocessing) G(KeepAlive) G(TransmissionDelay) G(Timestamp) G(None)
