; Installer of Korvane for Windows (Inno Setup 6). It packs the folder that
; "cmake --install" and windeployqt filled (see the README, section Windows):
;   iscc packaging\windows\korvane.iss
; or, for another folder or version:
;   iscc /DStage=C:\chemin\vers\install /DAppVersion=0.1.0 packaging\windows\korvane.iss
; It installs the programs with a Start-menu entry and an uninstaller, and registers no file
; type: the window reads no argument, so opening a file with it would do nothing.

#ifndef AppVersion
  #define AppVersion "0.1.0"
#endif
#ifndef Stage
  #define Stage "..\..\out\install\windows"
#endif

[Setup]
AppId={{5C0D7E4A-9B1F-4B8E-A3C2-6F1D2E8B9A47}
AppName=Korvane
AppVersion={#AppVersion}
AppVerName=Korvane {#AppVersion}
AppPublisher=Korvane
VersionInfoVersion={#AppVersion}
DefaultDirName={autopf}\Korvane
DefaultGroupName=Korvane
DisableProgramGroupPage=yes
PrivilegesRequiredOverridesAllowed=dialog
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
SetupIconFile=..\..\shell\resources\korvane.ico
UninstallDisplayIcon={app}\bin\korvane.exe
UninstallDisplayName=Korvane {#AppVersion}
OutputDir=..\..\out\installer
OutputBaseFilename=korvane-{#AppVersion}-installation
Compression=lzma2
SolidCompression=yes
WizardStyle=modern

[Languages]
Name: "french"; MessagesFile: "compiler:Languages\French.isl"

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"; Flags: unchecked

[Files]
Source: "{#Stage}\*"; DestDir: "{app}"; Flags: ignoreversion recursesubdirs createallsubdirs

[Icons]
Name: "{autoprograms}\Korvane"; Filename: "{app}\bin\korvane.exe"; WorkingDir: "{userdocs}"
Name: "{autodesktop}\Korvane"; Filename: "{app}\bin\korvane.exe"; WorkingDir: "{userdocs}"; Tasks: desktopicon

[Run]
Filename: "{app}\bin\korvane.exe"; Description: "{cm:LaunchProgram,Korvane}"; WorkingDir: "{userdocs}"; Flags: nowait postinstall skipifsilent
