-- One step of the Ardour round trip, run by ardour-roundtrip.sh through ardourN-lua
-- (headless, Dummy backend). Arguments:
--   create SESSION_DIR FORMAT ARDOUR_MAJOR   new session: one track, an audio region,
--                                            Tessaline inserted, the test values set, saved
--   reopen SESSION_DIR FORMAT ARDOUR_MAJOR   loads the session, plays it briefly, checks
--                                            the values, saves, checks the saved state
-- FORMAT is vst3 or lv2. Prints one "STEP-RESULT: PASS" or "STEP-RESULT: FAIL" line; a
-- missing line means Ardour died before the step finished.

local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
local S = dofile(here .. "session.lua")

local mode, sessionDir, format, ardourMajor = arg[1], arg[2], arg[3], tonumber(arg[4] or "0")
local snapshot = "roundtrip"
local tolerance = 1.0e-4
local fail = S.fail

-- The values the test sets, as the host sees them (normalised 0..1), by the
-- plug-in's parameter index and LV2 property name, with the stored state's key.
-- Power and Level Control stay at their defaults (1): a host that pushed zeros
-- into the plug-in would show there.
local expected = {
	{ index = 0,  lv2 = "HQ",     stateKey = "isHQ",          value = 1.0,        set = true,  label = "HQ on" },
	{ index = 1,  lv2 = "POWER",  stateKey = "Power",         value = 1.0,        set = false, label = "Power on (default)" },
	{ index = 3,  lv2 = "CHVIB",  stateKey = "ChorusVibrato", value = 0.0,        set = true,  label = "Chorus Vibrato = Vibrato" },
	{ index = 5,  lv2 = "INLEV",  stateKey = "LevelControl",  value = 1.0,        set = false, label = "Level Control 100 % (default)" },
	{ index = 7,  lv2 = "VIBDEP", stateKey = "VibDepth",      value = 0.8,        set = true,  label = "Vib Depth 80 %" },
	{ index = 9,  lv2 = "STEREO", stateKey = "FullStereo",    value = 1.0,        set = true,  label = "Full Stereo on" },
	{ index = 13, lv2 = "IGAIN",  stateKey = "InputGain",     value = 0.75,       set = true,  label = "Input Gain +12 dB" },
	{ index = 15, lv2 = "MIX",    stateKey = "Mix",           value = 0.3,        set = true,  label = "Mix 30 %" },
	-- Stored as the plain circuit number; the host sees 7/23.
	{ index = 16, lv2 = "MODS",   stateKey = "CircuitType",   value = 7.0 / 23.0, set = true,  label = "Circuit Type 7", plainInState = 7 },
}

local function near(a, b)
	return a ~= nil and b ~= nil and math.abs(a - b) <= tolerance
end

local function controlFor(proc, e)
	return S.controlFor(proc, format, e.index, e.lv2)
end

local function checkStoredState(when)
	local attributes, origin = S.storedState(sessionDir, snapshot, format)
	if not attributes then
		fail(when .. ": " .. origin)
		return
	end
	local shown = {}
	for _, e in ipairs(expected) do
		local text = attributes[e.stateKey]
		local want = e.plainInState or e.value
		shown[#shown + 1] = e.stateKey .. "=" .. tostring(text)
		if not near(tonumber(text), want) then
			fail(string.format("%s: stored state (%s) has %s=%s, expected %s (%s)",
			                   when, origin, e.stateKey, tostring(text), tostring(want), e.label))
		end
	end
	print(string.format("  stored state (%s): %s", origin, table.concat(shown, " ")))
end

-- Ardour 7 and 8 never take an LV2 plug-in's patch:Set reports into their property
-- controls: those show only what the host itself set, so 0.0 after a reload whatever
-- the plug-in holds (Ardour 9 catches up with them). There the reported values are
-- printed, and the plug-in's saved state decides.
local function hostReadsLv2Values()
	return format ~= "lv2" or ardourMajor >= 9
end

local function checkReportedValues(proc, when)
	local shown = {}
	for _, e in ipairs(expected) do
		local control = controlFor(proc, e)
		if not control or control:isnil() then
			fail(when .. ": Ardour has no control for " .. e.label)
		else
			local value = control:get_value()
			shown[#shown + 1] = string.format("%s=%.4f", format == "vst3" and control:name() or e.lv2, value)
			if hostReadsLv2Values() and not near(value, e.value) then
				fail(string.format("%s: Ardour shows %s = %.6f, expected %.6f (%s)", when, control:name(), value, e.value, e.label))
			end
			if format == "vst3" then
				-- The value Ardour reads back from the plug-in's controller.
				local fromPlugin = ARDOUR.LuaAPI.get_processor_param(proc, e.index, false)
				if not near(fromPlugin, e.value) then
					fail(string.format("%s: the plug-in reports %s = %s to Ardour, expected %.6f (%s)",
					                   when, control:name(), tostring(fromPlugin), e.value, e.label))
				end
			end
		end
	end
	print(string.format("  Ardour shows: %s", table.concat(shown, " ")))
	if not hostReadsLv2Values() then
		print("  NOTE: Ardour " .. ardourMajor .. " does not take LV2 parameter reports from plug-ins into its controls;"
		      .. " the values above are not checked, the plug-in's saved state is.")
	end
end

local function create()
	if not S.createSession(sessionDir, snapshot, 48000) then return end

	local track = Session:new_audio_track(1, 2, nil, 1, "Audio", ARDOUR.PresentationInfo.max_order,
	                                      ARDOUR.TrackMode.Normal, true):front()

	-- Two seconds of noise from Ardour's own generator as the track's region.
	if not S.bounceRegion(track, "ACE Noise", 2 * 48000, "noise") then return end

	local proc = S.insertTessaline(track, format)
	if not proc then return end

	for _, e in ipairs(expected) do
		if e.set then
			local control = controlFor(proc, e)
			if not control or control:isnil() then
				fail("Ardour has no control for " .. e.label)
			else
				control:set_value(e.value, PBD.GroupControlDisposition.NoGroup)
			end
		end
	end
	-- The engine hands the values to the plug-in in its next process cycles.
	ARDOUR.LuaAPI.usleep(500000)
	S.playBriefly()

	checkReportedValues(proc, "after setting")
	S.save("first save")
	checkStoredState("first save")
end

local function reopen()
	if not S.loadSession(sessionDir, snapshot) then return end
	local proc, problem = S.findTessaline()
	if not proc then
		fail("after reopening: " .. problem)
		return
	end
	S.playBriefly()
	checkReportedValues(proc, "after reopening")
	S.save("save after reopening")
	checkStoredState("save after reopening")
end

if format ~= "vst3" and format ~= "lv2" then
	fail("unknown format " .. tostring(format))
elseif mode == "create" then
	create()
elseif mode == "reopen" then
	reopen()
else
	fail("unknown step " .. tostring(mode))
end
S.finish()
