#pragma once

// Empties the quick-connect port box QCComPort and fills it with "COM" + n for every port
// the availability table offers, 1 to 256, and selects the first. Failures are shown in a
// "DEBUG" box.
void FillQuickConnectComPorts();

// Lets the preferences dialog list the serial ports, run port discovery and refill the
// port box after the user changed the choice of ports.
void InstallQuickConnectPortServices();
