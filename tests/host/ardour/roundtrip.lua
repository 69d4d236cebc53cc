-- One step of the Ardour round trip, run by ardour-roundtrip.sh through ardourN-lua
-- (headless, Dummy backend). Arguments:
--   create SESSION_DIR FORMAT ARDOUR_MAJOR   new session: one track, an audio region,
--                                            Tessaline inserted, the test values set, saved
--   reopen SESSION_DIR FORMAT ARDOUR_MAJOR   loads the session, plays it briefly, checks
--                                            the values, saves, checks the saved state
-- FORMAT is vst3 or lv2. Prints one "ROUNDTRIP-RESULT: PASS" or "ROUNDTRIP-RESULT: FAIL"
-- line; a missing line means Ardour died before the step finished.

local mode, sessionDir, format, ardourMajor = arg[1], arg[2], arg[3], tonumber(arg[4] or "0")
local snapshot = "roundtrip"
local lv2Uri = "https://sorvelle.audio/plugins/tessaline"
local tolerance = 1.0e-4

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

local failures = 0

local function fail(message)
	failures = failures + 1
	print("FAIL: " .. message)
end

local function near(a, b)
	return a ~= nil and b ~= nil and math.abs(a - b) <= tolerance
end

local function finish()
	print(failures == 0 and "ROUNDTRIP-RESULT: PASS" or "ROUNDTRIP-RESULT: FAIL")
end

---------------------------------------------------------------------------------------
-- Reading the plug-in's state out of the saved session

local function readFile(path)
	local file = io.open(path, "rb")
	if not file then return nil end
	local text = file:read("a")
	file:close()
	return text
end

-- RFC 4648 base64, as Ardour stores a VST3 chunk.
local function decodeBase64(text)
	local alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
	local lookup = {}
	for i = 1, #alphabet do lookup[alphabet:byte(i)] = i - 1 end
	local out, acc, bits = {}, 0, 0
	for i = 1, #text do
		local v = lookup[text:byte(i)]
		if v then
			acc = ((acc << 6) | v) & 0xffffff
			bits = bits + 6
			if bits >= 8 then
				bits = bits - 8
				out[#out + 1] = string.char((acc >> bits) & 0xff)
			end
		end
	end
	return table.concat(out)
end

-- JUCE's MemoryBlock text form, as its LV2 wrapper stores the state: "<size>.",
-- then six bits per character from its own alphabet, least significant bits first.
local function decodeJuceBase64(text)
	local size, body = text:match("^(%d+)%.(.*)$")
	if not size then return nil end
	local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
	local lookup = {}
	for i = 1, #alphabet do lookup[alphabet:byte(i)] = i - 1 end
	local out, acc, bits = {}, 0, 0
	for i = 1, #body do
		local v = lookup[body:byte(i)]
		if v then
			acc = acc | (v << bits)
			bits = bits + 6
			while bits >= 8 do
				out[#out + 1] = string.char(acc & 0xff)
				acc = acc >> 8
				bits = bits - 8
			end
		end
	end
	return table.concat(out):sub(1, tonumber(size))
end

-- The Tessaline processor's XML in the session file, and its id.
local function processorXml(sessionText)
	local first, id
	for start, procId, tag in sessionText:gmatch('()<Processor id="(%d+)"([^>]*)>') do
		if tag:find('name="Tessaline"', 1, true) and tag:find('type="' .. format .. '"', 1, true) then
			if first then return nil, nil, "the session holds more than one Tessaline" end
			first, id = start, procId
		end
	end
	if not first then return nil, nil, "no Tessaline " .. format .. " processor in the session file" end
	local stop = sessionText:find("</Processor>", first, true)
	if not stop then return nil, nil, "unterminated processor in the session file" end
	return sessionText:sub(first, stop), id
end

-- The plug-in's own state document as the saved session holds it: attribute table,
-- and a note on where it came from.
local function storedState()
	local sessionFile = sessionDir .. "/" .. snapshot .. ".ardour"
	local sessionText = readFile(sessionFile)
	if not sessionText then return nil, "cannot read " .. sessionFile end
	local xml, id, problem = processorXml(sessionText)
	if not xml then return nil, problem end

	local document, origin
	if format == "vst3" then
		local chunk = xml:match("<chunk>([^<]*)</chunk>")
		if not chunk then return nil, "no VST3 chunk in the session file" end
		document = decodeBase64(chunk)
		origin = "VST3 chunk in " .. snapshot .. ".ardour"
	else
		local stateDir = xml:match('<lv2 [^>]*state%-dir="([^"]+)"')
		if not stateDir then return nil, "no LV2 state folder named in the session file" end
		local ttlPath = sessionDir .. "/plugins/" .. id .. "/" .. stateDir .. "/state.ttl"
		local ttl = readFile(ttlPath)
		if not ttl then return nil, "cannot read " .. ttlPath end
		local text = ttl:match('tessaline:StateString>%s*"([^"]*)"')
		if not text then return nil, "no state string in " .. ttlPath end
		document = decodeJuceBase64(text)
		if not document then return nil, "state string in " .. ttlPath .. " is not in JUCE's text form" end
		origin = "plugins/" .. id .. "/" .. stateDir .. "/state.ttl"
	end

	local element = document:match("<Tessaline_Preset(.-)/>")
	if not element then return nil, "no Tessaline_Preset element in the stored state (" .. origin .. ")" end
	local attributes = {}
	for key, value in element:gmatch('([%w_]+)="([^"]*)"') do attributes[key] = value end
	return attributes, origin
end

local function checkStoredState(when)
	local attributes, origin = storedState()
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

---------------------------------------------------------------------------------------
-- What Ardour reports

local function findTessaline()
	local found
	for route in Session:get_routes():iter() do
		local i = 0
		while true do
			local proc = route:nth_plugin(i)
			if proc:isnil() then break end
			if proc:display_name() == "Tessaline" then
				if found then return nil, "more than one Tessaline in the session" end
				found = proc
			end
			i = i + 1
		end
	end
	if not found then return nil, "Ardour lists no Tessaline plug-in (missing or not loadable)" end
	if found:to_plugininsert():isnil() then return nil, "Tessaline is not a plug-in insert (plug-in not found?)" end
	return found
end

-- The control Ardour shows for one of our parameters.
local function controlFor(proc, e)
	local automatable = proc:to_automatable()
	if format == "vst3" then
		return automatable:automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, e.index), false)
	end
	local wanted = "property-" .. lv2Uri .. ":" .. e.lv2
	for param in automatable:all_automatable_params():iter() do
		local control = automatable:automation_control(param, false)
		if not control:isnil() and control:name() == wanted then return control end
	end
	return nil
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

---------------------------------------------------------------------------------------

local function save(when)
	-- save_state returns 0 on success.
	local status = Session:save_state("", false, false, false, false, false)
	if status ~= 0 then fail(when .. ": Ardour could not save the session (status " .. tostring(status) .. ")") end
end

-- Plays the region for a moment so that the plug-in processes audio.
local function playBriefly()
	Session:goto_start(false)
	Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep(700000)
	Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep(300000)
end

local function create()
	if not create_session(sessionDir, snapshot, 48000) then
		fail("Ardour could not create a session in " .. sessionDir)
		return
	end

	local track = Session:new_audio_track(1, 2, nil, 1, "Audio", ARDOUR.PresentationInfo.max_order,
	                                      ARDOUR.TrackMode.Normal, true):front()

	-- Two seconds of noise as the track's region: bounced through Ardour's own noise
	-- generator, which is removed again afterwards.
	local noise = ARDOUR.LuaAPI.new_luaproc(Session, "ACE Noise")
	if noise:isnil() then
		fail("Ardour's noise generator (ACE Noise) is missing")
		return
	end
	track:add_processor_by_index(noise, 0, nil, true)
	local region = track:bounce_range(0, 2 * 48000, ARDOUR.InterThreadInfo(), noise, true, "noise")
	track:remove_processor(noise, nil, true)
	if region:isnil() then
		fail("could not bounce an audio region")
		return
	end
	track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)

	local pluginType = format == "lv2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
	local pluginId = format == "lv2" and lv2Uri or "Tessaline"
	local info = ARDOUR.LuaAPI.new_plugin_info(pluginId, pluginType)
	if info:isnil() then
		fail("Ardour does not list the Tessaline " .. format .. " plug-in")
		return
	end
	print("  plug-in: " .. (format == "vst3" and info.path or info.unique_id))
	local home = os.getenv("HOME") or ""
	if format == "vst3" and (home == "" or info.path:sub(1, #home + 1) ~= home .. "/") then
		fail("Ardour loads the VST3 from " .. info.path .. ", not from the copy under test in " .. home)
		return
	end
	local proc = ARDOUR.LuaAPI.new_plugin(Session, pluginId, pluginType, "")
	if proc:isnil() or track:add_processor_by_index(proc, 0, nil, true) ~= 0 then
		fail("could not insert Tessaline " .. format)
		return
	end
	ARDOUR.LuaAPI.usleep(300000)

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
	playBriefly()

	checkReportedValues(proc, "after setting")
	save("first save")
	checkStoredState("first save")
end

local function reopen()
	if not load_session(sessionDir, snapshot) then
		fail("Ardour could not load the session in " .. sessionDir)
		return
	end
	local proc, problem = findTessaline()
	if not proc then
		fail("after reopening: " .. problem)
		return
	end
	playBriefly()
	checkReportedValues(proc, "after reopening")
	save("save after reopening")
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
finish()
