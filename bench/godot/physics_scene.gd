# The physics reference scene of `fendrix bench physics` (bench/scene/PhysicsScene.cpp), built on
# Godot 3's physics server directly, with no nodes, so that each frame costs the physics step and
# the little this script does: the same bodies, the same draws, the same runner, 3600 steps of
# 1/60 s. Run: godot3-server --path bench/godot --fixed-fps 60 -s physics_scene.gd [-- ghost|pushing]
# It prints the same checksums as `fendrix bench physics` (trigger entries of the runner and of
# everything) and the milliseconds of each step, from before the runner's move to after the step,
# the figure compared with `fendrix bench physics` (scripts/physics-peers.sh); and the mean of whole
# frames, Godot's main loop and the area callbacks included.
extends SceneTree

const STEPS = 3600
const SETTLE = 120

var ghost = true
var space
var runner
var frame = 0
var started = 0
var step_ms = []
var first_iteration = 0
var runner_entries = 0
var all_entries = 0
var lcg_state = 12345


func next_u():
	lcg_state = (lcg_state * 1103515245 + 12345) % 2147483648
	return float(lcg_state) / 2147483648.0


func make_shape(type, data):
	var s = PhysicsServer.shape_create(type)
	PhysicsServer.shape_set_data(s, data)
	return s


func make_body(mode, shape, origin, layer, mask):
	var b = PhysicsServer.body_create(mode)
	PhysicsServer.body_set_space(b, space)
	PhysicsServer.body_add_shape(b, shape)
	PhysicsServer.body_set_collision_layer(b, layer)
	PhysicsServer.body_set_collision_mask(b, mask)
	PhysicsServer.body_set_state(b, PhysicsServer.BODY_STATE_TRANSFORM, Transform(Basis(), origin))
	return b


func _initialize():
	for a in OS.get_cmdline_args():
		if a == "pushing":
			ghost = false
	space = root.get_world().space
	# Layers: 1 the ground and the bodies, 2 the ghost runner (it touches nothing; the triggers
	# see it and the bodies through their mask).
	var ground = make_body(PhysicsServer.BODY_MODE_STATIC,
			make_shape(PhysicsServer.SHAPE_BOX, Vector3(10, 0.5, 160)), Vector3(0, -0.5, 150), 1, 1)
	PhysicsServer.body_set_param(ground, PhysicsServer.BODY_PARAM_FRICTION, 1.0)
	var box = make_shape(PhysicsServer.SHAPE_BOX, Vector3(0.4, 0.4, 0.4))
	var ball = make_shape(PhysicsServer.SHAPE_SPHERE, 0.45)
	for i in range(300):
		var x = -4.0 + 8.0 * next_u()
		var y = 1.0 + 8.0 * next_u()
		var b = make_body(PhysicsServer.BODY_MODE_RIGID, box if i % 2 == 0 else ball,
				Vector3(x, y, i + 0.5), 1, 1)
		PhysicsServer.body_set_param(b, PhysicsServer.BODY_PARAM_MASS, 1.0)
		PhysicsServer.body_set_param(b, PhysicsServer.BODY_PARAM_FRICTION, 1.0)
		PhysicsServer.body_set_param(b, PhysicsServer.BODY_PARAM_LINEAR_DAMP, 0.1)
		PhysicsServer.body_set_param(b, PhysicsServer.BODY_PARAM_ANGULAR_DAMP, 1.0)
	var gate = make_shape(PhysicsServer.SHAPE_BOX, Vector3(2, 1.5, 0.5))
	for i in range(100):
		var area = PhysicsServer.area_create()
		PhysicsServer.area_set_space(area, space)
		PhysicsServer.area_add_shape(area, gate)
		PhysicsServer.area_set_transform(area, Transform(Basis(), Vector3(0, 1, 3 * i + 1.5)))
		PhysicsServer.area_set_collision_layer(area, 0)
		PhysicsServer.area_set_collision_mask(area, 3)
		PhysicsServer.area_set_monitorable(area, false)
		PhysicsServer.area_set_monitor_callback(area, self, "_on_area_body")
	var runner_shape = make_shape(PhysicsServer.SHAPE_BOX, Vector3(0.4, 0.9, 0.4))
	if ghost:
		runner = make_body(PhysicsServer.BODY_MODE_KINEMATIC, runner_shape, Vector3(0, 1, -5), 2, 0)
	else:
		runner = make_body(PhysicsServer.BODY_MODE_KINEMATIC, runner_shape, Vector3(0, 1, -5), 1, 1)


func _on_area_body(status, rid, _instance, _body_shape, _area_shape):
	if status != PhysicsServer.AREA_BODY_ADDED:
		return
	all_entries += 1
	if rid == runner:
		runner_entries += 1


# Called before the frame's physics step; _idle after it.
func _iteration(_delta):
	if frame >= STEPS:
		return false
	started = OS.get_ticks_usec()
	if frame == 0:
		first_iteration = started
	PhysicsServer.body_set_state(runner, PhysicsServer.BODY_STATE_TRANSFORM,
			Transform(Basis(), Vector3(0, 1, -5.0 + 7.0 * frame / 60.0)))
	return false


func _idle(_delta):
	if started == 0:
		return false
	step_ms.append((OS.get_ticks_usec() - started) / 1000.0)
	started = 0
	frame += 1
	if frame < STEPS:
		return false
	# From the first frame's start to the last one's end: the steps, the area callbacks (Godot
	# calls them between two steps) and Godot's main loop around them.
	var whole = (OS.get_ticks_usec() - first_iteration) / 1000.0
	var total = 0.0
	for ms in step_ms:
		total += ms
	var settling = 0.0
	for i in range(SETTLE):
		settling += step_ms[i]
	var sorted = step_ms.duplicate()
	sorted.sort()
	print("%-7s ms per frame %.4f (median %.4f, worst %.3f); first %d frames %.2f ms, the other %d %.2f ms; trigger entries: runner %d, all %d; whole frames %.4f ms each" % [
			"ghost" if ghost else "pushing", total / STEPS, sorted[STEPS / 2], sorted[STEPS - 1],
			SETTLE, settling, STEPS - SETTLE, total - settling, runner_entries, all_entries, whole / STEPS])
	quit()
	return false
