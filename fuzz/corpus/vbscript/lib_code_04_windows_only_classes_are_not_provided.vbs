Set sh = CreateObject("WScript.Shell")
