-- Builds the session of the Ardour render test, run by ardour-render.sh through
-- ardourN-lua (headless, Dummy backend). Arguments:
--   SESSION_DIR FORMAT SECONDS CASES_FILE
-- A new 48 kHz session with one stereo track, a region of SECONDS bounced from Ardour's
-- noise generator as a placeholder (ardour-render.sh writes the test signal over its
-- audio files afterwards: Ardour's Lua bindings cannot import a file, and a generator
-- of our own would run ahead in the live engine before the bounce), Tessaline (FORMAT
-- vst3 or lv2) inserted, and one snapshot per case below: the case's values set through Ardour's
-- controls, the session tempo set, the plug-in run, the snapshot saved with its
-- session range, and the plug-in's stored state checked. CASES_FILE receives one line
-- per snapshot for the render tool: "NAME TEMPO LATENCY ID=VALUE...", the values in the
-- tool's units and LATENCY the plug-in's latency as Ardour reports it. Prints one
-- "STEP-RESULT: PASS" or "STEP-RESULT: FAIL" line.

local here = debug.getinfo(1, "S").source:match("^@(.*/)") or "./"
local S = dofile(here .. "session.lua")

local sessionDir, format, seconds, casesPath = arg[1], arg[2], tonumber(arg[3] or ""), arg[4]
local rate = 48000
local fail = S.fail

local function onOff(v) return v > 0.5 and "on" or "off" end
local function percent(v) return string.format("%.6g", v * 100.0) end

-- The parameters the cases change: host index and LV2 property (the ID), default as
-- the host sees it (normalised), state document key, and the value in the render
-- tool's units.
local parameters = {
	{ id = "HQ",      index = 0,  default = 0.0, stateKey = "isHQ",          tool = onOff },
	{ id = "CHVIB",   index = 3,  default = 1.0, stateKey = "ChorusVibrato",
	  tool = function(v) return v > 0.5 and "chorus" or "vibrato" end },
	{ id = "VIBDEP",  index = 7,  default = 0.5, stateKey = "VibDepth",      tool = percent },
	{ id = "VIBRATE", index = 8,  default = 0.5, stateKey = "VibRate",       tool = percent },
	{ id = "SYNC",    index = 10, default = 0.0, stateKey = "Sync",          tool = onOff },
}

-- Vib Rate 75 % is sync division 19 (trunc (26 x 0.75)), 1/8: half a beat.
local vibrato = { CHVIB = 0.0, VIBDEP = 0.8 }
local synced = { CHVIB = 0.0, VIBDEP = 0.8, SYNC = 1.0, VIBRATE = 0.75 }
local cases = {
	{ name = "default", tempo = 120, values = {} },
	{ name = "vibrato", tempo = 120, values = vibrato },
	{ name = "sync90",  tempo = 90,  values = synced },
	{ name = "sync150", tempo = 150, values = synced },
	{ name = "hq",      tempo = 120, values = { HQ = 1.0 } },
}

local function checkStoredState(snapshot, values)
	local attributes, origin = S.storedState(sessionDir, snapshot, format)
	if not attributes then
		fail(snapshot .. ": " .. origin)
		return
	end
	for _, p in ipairs(parameters) do
		local want = values[p.id] or p.default
		local stored = tonumber(attributes[p.stateKey])
		if not stored or math.abs(stored - want) > 1.0e-4 then
			fail(string.format("%s: stored state (%s) has %s=%s, expected %g",
			                   snapshot, origin, p.stateKey, tostring(attributes[p.stateKey]), want))
		end
	end
end

local function build()
	if not S.createSession(sessionDir, "render", rate) then return end
	local track = Session:new_audio_track(2, 2, nil, 1, "Audio", ARDOUR.PresentationInfo.max_order,
	                                      ARDOUR.TrackMode.Normal, true):front()
	local length = math.floor(seconds * rate)
	if not S.bounceRegion(track, "ACE Noise", length, "signal") then return end
	local proc = S.insertTessaline(track, format)
	if not proc then return end

	local lines = {}
	for _, case in ipairs(cases) do
		local toolValues = {}
		for _, p in ipairs(parameters) do
			local value = case.values[p.id] or p.default
			local control = S.controlFor(proc, format, p.index, p.id)
			if not control or control:isnil() then
				fail("Ardour has no control for " .. p.id)
				return
			end
			control:set_value(value, PBD.GroupControlDisposition.NoGroup)
			toolValues[#toolValues + 1] = p.id .. "=" .. p.tool(value)
		end
		S.setTempo(case.tempo)
		-- The engine hands the values to the plug-in in its next process cycles; HQ
		-- changes the latency the plug-in reports from its next block on.
		ARDOUR.LuaAPI.usleep(300000)
		S.playBriefly()
		local latency = proc:signal_latency()

		if not S.save(case.name, case.name) then return end
		checkStoredState(case.name, case.values)
		if not S.setSessionRange(sessionDir, case.name, 0, length) then return end
		lines[#lines + 1] = string.format("%s %d %d %s", case.name, case.tempo, latency, table.concat(toolValues, " "))
		print(string.format("  snapshot %-8s %3d BPM, latency %d, %s", case.name, case.tempo, latency, table.concat(toolValues, " ")))
	end

	local ok, problem = S.replaceFile(casesPath, table.concat(lines, "\n") .. "\n")
	if not ok then fail("cannot write " .. casesPath .. ": " .. tostring(problem)) end
end

if format ~= "vst3" and format ~= "lv2" then
	fail("unknown format " .. tostring(format))
elseif not seconds or seconds <= 0 or not casesPath then
	fail("usage: render.lua SESSION_DIR FORMAT SECONDS CASES_FILE")
else
	build()
end
S.finish()
