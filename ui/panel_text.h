// The texts of the mode panel's construction, its File popup, project
// directory and info area: the blocks and controls as the host shows them,
// the popup's labels and the info area's lines.
#pragma once

// Gathers the panel's fixed texts in one constexpr object, kPanelText, whose fields are read by
// name. Most are plain labels, while those containing a percent sign are printf formats whose
// arguments must match. Block texts come in pairs, a name and a caption, and the two usually
// differ.
inline constexpr struct {
    // Host port, start-up failure.
    const char* Port = "_Control";
    const char* FailureCaption = "Tarnex:InterfaceCreate";
    // The message does not say which port is meant; the name is the Port text above, so the two
    // are edited separately.
    const char* NoPort = "Can't find Control port";
    // Control kinds.
    const char* PopupMenu = "PopupMenu";
    const char* Popup = "Popup";
    const char* Button = "Button";
    const char* String = "String";
    const char* Area = "Area";
    // This is the kind of a control. The word "Slider" that appears as a popup item is the
    // separate field SliderItem.
    const char* Slider = "MinisliderInt";
    // BooleanButton and Boolean are two distinct kind names, so one cannot stand in for the other.
    const char* BooleanButton = "BooleanButton";
    const char* Boolean = "Boolean";
    // Blocks: name, caption.
    const char* LoadBlock = "Load Items";
    // The caption shares no word with its block's name, "Load Items"; take care not to swap the
    // two when editing.
    const char* LoadCaption = "Info Area";
    const char* AddBlock = "Add Items";
    const char* AddCaption = "Add Non-File Based Items";
    const char* MultiplyBlock = "Multiply Items";
    const char* MultiplyCaption = "Clone or Replace Items";
    const char* NameBlock = "Name Items";
    const char* NameCaption = "Rename Items";
    const char* PathsBlock = "Paths";
    const char* PathsCaption = "Set Additional Search Paths";
    const char* OptionsBlock = "Options";
    const char* OptionsCaption = "Change File Config Settings";
    // Control captions.
    const char* Empty = "";
    const char* File = "File";
    const char* ProjectDirectory = "Project Directory";
    const char* Blank = " ";
    const char* Add = "Add";
    const char* Number = "Number";
    const char* Digits = "Digits";
    const char* Offset = "Offset";
    const char* Suffix = "Suffix";
    const char* Clone = "Clone";
    const char* Mirror = "Mirror";
    const char* Replace = "Replace";
    const char* ReplaceKeepSurfaces = "Replace (Keep Surfaces)";
    const char* Name = "Name";
    const char* Select = "Select";
    const char* Additive = "Additive";
    const char* ExactMatch = "Exact Match";
    const char* BaseName = "Base Name";
    // The captions for up and down are single letters, while the field names spell out the
    // direction.
    const char* Up = "U";
    const char* Delete = "Delete";
    const char* Down = "D";
    const char* AddSearchPath = "Add Search Path";
    const char* AutoProjectScan = "Auto Project Directory Scan";
    const char* LinkedMotionQuery = "Linked Scenes Motion Query";
    const char* AbsolutePaths = "Save Absolute Paths";
    const char* NameFilter = "Item Name Filtering";
    const char* FilterLWS = "Filter LightWave Scene Names";
    const char* FilterQYS = "Filter corvane Scene Names";
    const char* ScenePanel = "Display Scene Status Panel";
    const char* LinkedSaveType = "Save Linked Scenes As";
    const char* ProjectQuery = "Project File Query";
    const char* ImageSave = "Save Images To Project File";
    // Items of the two popups.
    const char* Null = "Null";
    // This and the next three are item texts; Null here is the word shown, not a null pointer.
    const char* SliderItem = "Slider";
    const char* Camera = "Camera";
    const char* Instance = "Instance";
    // LinkedLWSceneSaveTypePopup stores the popup's value as it is, with 0, 1 and 2 standing for
    // Auto, LW5.5 and LW6.5. Reordering the items in the popup would therefore change what an
    // already stored number means.
    const char* Auto = "Auto";
    const char* LW55 = "LW5.5";
    const char* LW65 = "LW6.5";
    // The File popup.
    const char* Heading = " ";
    const char* Load = "Load";
    const char* LoadSibling = "Load As Sibling";
    const char* LoadChild = "Load As Child";
    // The dashes are only a label. What marks a popup entry as a separator is its Type,
    // POPUP_SEPARATOR.
    const char* Separator = "--------------------------------------------------------------------------------";
    const char* ClearScene = "Clear Scene";
    const char* SaveScene = "Save corvane Scene";
    const char* SaveSceneAs = "Save corvane Scene As...";
    const char* SaveSceneIncremental = "Save corvane Scene (Incremental)";
    const char* SaveProject = "Save corvane Project";
    const char* SaveProjectAs = "Save corvane Project As...";
    const char* SaveProjectIncremental = "Save corvane Project (Incremental)";
    const char* SaveMotionAs = "Save corvane Motion As...";
    const char* SceneModules = "SCENE EXPORT MODULES:";
    const char* ObjectModules = "OBJECT EXPORT MODULES:";
    const char* MotionModules = "MOTION EXPORT MODULES:";
    const char* ExportEntry = "        Save %s As...";
    // Export servers of the host's own formats.
    const char* OwnScene = "corvane Scene";
    const char* OwnProject = "corvane Project";
    const char* OwnMotion = "corvane Motion";
    const char* OwnObject = "corvane Object";
    const char* OwnLinked = "corvane Linked Scenes";
    // The project directory.
    const char* BrowserTitle = "Select Project Directory";
    // The info area.
    const char* SceneHeading = "Scene:";
    const char* Untitled = "(Untitled)";
    // Headings carry their own colon, unlike the counter names below, which get theirs from the
    // Counter format.
    const char* StatisticsHeading = "Statistics:";
    // "%s: %d" for counters of every width.
    const char* Counter = "%s: %lld";
    // Counter names are written without punctuation: "Objects" with 12 through Counter gives
    // "Objects: 12". The number has to be passed as a 64-bit integer because the format uses %lld.
    const char* Objects = "Objects";
    const char* Cameras = "Cameras";
    const char* Effects = "Effects";
    const char* Nulls = "Nulls";
    const char* Expressions = "Expressions";
    const char* Points = "Points";
    const char* Polygons = "Polygons";
    const char* Current = "Current: %s";
    // The search path code has its own "(none)" and compares stored paths with that one, so
    // changing this text does not affect it.
    const char* None = "(none)";
    const char* Children = "Children";
    const char* Layer = "Layer";
    // Takes the label as its only argument: with "Layer" it gives "Layer: (none)". Counter, by
    // contrast, needs a label and a number.
    const char* NoLayer = "%s: (none)";
    const char* FileLine = "File: %s";
} kPanelText;
