// Registry and game management sources are added here.
